/*
 * Builds, checks, reads and writes the temp-file type list. The default rows come from a single
 * table of "pattern=description" lines, which feeds both the in-memory rows (DefaultTempTypes) and
 * the file text (DefaultTempTypesText), so the two cannot drift apart. CheckNewPattern is used by
 * the editor and again by SaveTempTypes, which leaves refused rows out of the file and names them.
 * LoadTempTypes reads the [tmpList] keys in file order, and WriteDefaultTempTypes replaces the
 * whole file with the default text.
 */
#include "cleaning/temp_types.h"

#include <unordered_set>

#include "settings/ini_file.h"

namespace vantum::cleaning {

namespace {

// The default list, line by line as the list file holds it. Row 27's description ends with a
// blank: the file keeps it (the reader trims it).
constexpr const char* kDefaultLines[] = {
    "*.~*=Windows temporary files",
    "~*.*=Windows temporary files",
    "*.*~=Windows temporary files",
    "*.---=Windows temporary files",
    "*.tmp=Windows temporary files",
    "*._mp=Windows temporary files",
    "~.$$$=Windows temporary files",
    "*.^*=Windows temporary files",
    "*.??$=Windows temporary files",
    "*.?~?=Windows temporary files",
    "*.temp=Windows temporary files",
    "*.$*=Windows temporary files",
    "*.@@@=Windows temporary files",
    "*.old=backup files",
    "*.bak=backup files",
    "*.syd=backup files",
    "*.chk=checkdisk remaining",
    "*.dmp=dump files",
    "*.err=log files",
    "errorlog.txt=log files",
    "comsetup.log=log files",
    "netsetup.log=log files",
    "mpcsetup.log=log files",
    "windowsupdate.log=log files",
    "directx.log=log files",
    "*.$db=temp data base file",
    "*.db$=temp data base file ",
    "imagedb.aid=Temporary installation file",
    "*.mch=Macromedia Xtra cache files",
    "*.ilk=Temporary programming files",
    "vc?0.idb=Temporary programming files",
    "*.diz=Zip archive description files",
    "*.xlk=Microsoft Excel backup files",
    "*.nu3=Norton Utilities backup files",
    "*.nu4=Norton Utilities backup files",
    "*._dd=Norton Disk Doctor recovered file",
    "*.ftg=Temporary help search data files",
    "*.fnd=Explorer saved search files",
};

}  // namespace

// Each line is split at its first '=', so a description may contain '=' but a pattern cannot. For
// example, "*.tmp=Windows temporary files" gives the pattern "*.tmp" and the description "Windows
// temporary files". Every default row starts checked.
std::vector<TempType> DefaultTempTypes() {
    std::vector<TempType> list;
    for (std::string_view line : kDefaultLines) {
        const size_t eq = line.find('=');
        list.push_back({std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)), true});
    }
    return list;
}

// The result is parsed by IniFile::FromText in WriteDefaultTempTypes, so it must stay valid
// list-file text: a section header first, then one line per row, each ending in '\n'.
std::string DefaultTempTypesText() {
    std::string text = "[tmpList]\n";
    for (const char* line : kDefaultLines) {
        text += line;
        text += '\n';
    }
    return text;
}

// These rows are built here only and are never written by DefaultTempTypesText, so a rebuilt
// default file does not contain them.
std::vector<TempType> LinuxJunkTypes() {
    return {
        {"*~", "Editor backup files (Linux)", false},
        {".*.swp", "Vim swap files (Linux)", false},
        {".*.swo", "Vim swap files (Linux)", false},
        {"core", "Core dumps (Linux)", false},
        {"core.*", "Core dumps (Linux)", false},
        {"*.orig", "Patch and merge leftovers (Linux)", false},
        {"*.rej", "Patch rejects (Linux)", false},
        {".#*", "Emacs lock files (Linux)", false},
        {"#*#", "Emacs auto-save files (Linux)", false},
        {"*.pyc", "Python byte code (Linux)", false},
    };
}

// Blanks and tabs are trimmed only to detect them. A pattern with an outer blank is refused as a
// bad character, not accepted after trimming. For example, " *.tmp" trims to 5 characters against
// the original 6, so the result is kPatternBadChar.
std::string CheckNewPattern(std::string_view pattern, const std::vector<TempType>& list, int exceptRow) {
    auto trimmed = pattern;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
    // A pattern made only of blanks or tabs counts as empty, not as a bad character.
    if (trimmed.empty()) return kPatternEmpty;
    if (trimmed.size() != pattern.size() || pattern.find_first_of("=[;\r\n") != std::string_view::npos)
        return kPatternBadChar;
    // exceptRow skips the row being edited, so saving an unchanged pattern is not a duplicate of
    // itself. The default of -1 compares against every row. The comparison is exact and
    // case-sensitive.
    for (size_t i = 0; i < list.size(); ++i)
        if (static_cast<int>(i) != exceptRow && list[i].pattern == pattern) return kPatternDuplicate;
    return {};
}

std::vector<TempType> LoadTempTypes(const std::string& path) {
    settings::IniFile ini(path);
    std::vector<TempType> list;
    std::unordered_set<std::string> seen;
    // The first occurrence of a key wins and keeps its place. Later repeats are dropped together
    // with their descriptions.
    for (auto& [key, value] : ini.ReadSectionValues(kTempTypesSection))
        if (seen.insert(key).second) list.push_back({key, value, true});
    return list;
}

bool SaveTempTypes(const std::string& path, const std::vector<TempType>& list, std::string* error) {
    settings::IniFile ini(path);
    // The function stops before EraseSection so that a file that could not be read is never
    // overwritten with only this section.
    if (ini.state() == settings::IniFile::State::Unreadable) {
        if (error) *error = ini.loadError();
        return false;
    }
    // The section is erased before writing so that deleted rows disappear and the file order
    // follows the list order.
    ini.EraseSection(kTempTypesSection);
    std::string refused;
    for (const TempType& type : list) {
        // The check runs against an empty list, so only empty patterns and bad characters are
        // caught here, not duplicates. A row is also refused when WriteString fails.
        if (!CheckNewPattern(type.pattern, {}).empty() ||
            !ini.WriteString(kTempTypesSection, type.pattern, type.description))
            refused += (refused.empty() ? "" : ", ") + type.pattern;
    }
    // The file is saved even when some rows were refused, so the storable rows still reach disk. A
    // save failure is reported instead of the refused names.
    const settings::IniResult saved = ini.SaveAlways();
    if (!saved.ok) {
        if (error) *error = saved.message;
        return false;
    }
    if (!refused.empty()) {
        if (error) *error = "These file patterns could not be stored in " + path + ": " + refused;
        return false;
    }
    return true;
}

// The file is built only from the default text and is never read first. Unlike SaveTempTypes, this
// drops any other sections the old file held.
bool WriteDefaultTempTypes(const std::string& path, std::string* error) {
    settings::IniFile ini = settings::IniFile::FromText(DefaultTempTypesText());
    ini.SetPath(path);
    const settings::IniResult saved = ini.SaveAlways();
    if (!saved.ok && error) *error = saved.message;
    return saved.ok;
}

}  // namespace vantum::cleaning
