/*
 * Collects the device and inode of every regular file and folder that any readable process holds
 * open. It walks the numeric entries of procRoot and each one's fd folder. A process whose fd
 * folder cannot be opened is passed over silently, and an unreadable procRoot gives an empty set.
 */
#include "cleaning/open_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantum::cleaning {

namespace {

// True only for a non-empty string of ASCII digits, so entries such as "self" and "." are skipped.
bool IsNumber(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

}  // namespace

OpenFiles OpenFiles::OfRunningProcesses(const std::string& procRoot) {
    OpenFiles open;
    DIR* proc = ::opendir(procRoot.c_str());
    if (!proc) return open;
    while (dirent* p = ::readdir(proc)) {
        if (!IsNumber(p->d_name)) continue;
        const int fdDir = ::openat(::dirfd(proc), (std::string(p->d_name) + "/fd").c_str(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDir < 0) continue;  // gone, or another user's process
        DIR* fds = ::fdopendir(fdDir);
        if (!fds) {
            ::close(fdDir);
            continue;
        }
        while (dirent* f = ::readdir(fds)) {
            if (!IsNumber(f->d_name)) continue;
            // stat follows the descriptor's link to the open file itself, whatever its name now.
            struct stat st {};
            // Sockets, pipes and other types are not kept.
            if (::fstatat(fdDir, f->d_name, &st, 0) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
                open.Add(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return open;
}

}  // namespace vantum::cleaning
