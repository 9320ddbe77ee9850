#pragma once

#include <string>
#include <string_view>

namespace Quorvel {

// Text as the window shows it: valid UTF-8 (an invalid sequence becomes "?") in which every
// C0 control (U+0000 to U+001F) stands as its control picture, U+2400 plus its code. GTK
// refuses a whole text that holds a NUL and draws the other controls as nothing, so a page
// could otherwise blank or hide what the window shows.
// For one-line places: captions, tree nodes, the address line, the status bar.
std::string VisibleLine(std::string_view Text);
// For a multi-line text box: TAB, LF and CR stay, as tab stop and line breaks.
std::string VisibleLines(std::string_view Text);

} // namespace Quorvel
