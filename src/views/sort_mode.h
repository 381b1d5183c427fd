#pragma once
// The order in which the size tree list and the charts show a folder's children. The window
// keeps the one current value (SortModeSwitch); the views get it with each sort or drawing.

namespace vantum::views {

// The values match those of the stored sort setting (settings::SortModeFromStored).
enum class SortMode { ByName = 0, BySize = 1, Unsorted = 2 };

}  // namespace vantum::views
