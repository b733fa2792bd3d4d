// A note's stored body (HTML) as the plain text the note holds. The one
// reading of a body that the grid, the detail pane and the CSV share.
#ifndef RESTAVIO_NOTE_TEXT_H
#define RESTAVIO_NOTE_TEXT_H

#include <string>

// Tags dropped; a <br> and the edges of blocks (<div>, <p>, <li>...) end a
// line, a line break written after a <br> or a block's edge is the same
// break, not another; character references decoded; line breaks at the end
// dropped. Both body shapes give the note's lines: current stores write each
// break as "<br>\n", older ones wrap each line after the title in a <div>.
std::string NoteBodyText(const std::string &html);

#endif
