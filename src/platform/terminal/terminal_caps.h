// Whether the canvas can be drawn at the user's terminal: asked of the terminal description on
// POSIX, of the console's modes on Windows.
#pragma once

namespace zarn::platform {

// False for a terminal that cannot move its cursor (TERM=dumb, or a described type without
// cursor addressing; a console without virtual-terminal sequences): the canvas cannot be drawn
// there.
bool CanAddressCursor(int descriptor);

}  // namespace zarn::platform
