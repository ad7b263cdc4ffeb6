#pragma once
// PCX pictures drawn straight onto the screen; a picture that cannot be read ends the program.
#include <string_view>

// Draws picture columns Xmin ... lastColumn and rows Ymin ... lastRow (at most 400 rows), picture
// column Xmin + i at screen column x + i and row r at screen row y + r.
void DrawPicture(std::string_view fileName, int x, int y, int lastColumn, int lastRow);

// The same for a picture drawn again and again (the status bar): the decoded picture is kept and
// drawn from memory while the file and the part asked for stay the same. The file is still
// opened every time, so a picture gone missing ends the program just as DrawPicture does.
void DrawKeptPicture(std::string_view fileName, int x, int y, int lastColumn, int lastRow);
