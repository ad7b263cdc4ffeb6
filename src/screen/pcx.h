#pragma once
// PCX pictures drawn straight onto the screen; a picture that cannot be read ends the program.
#include <string_view>

// Draws picture columns Xmin ... lastColumn and rows Ymin ... lastRow (at most 400 rows), picture
// column Xmin + i at screen column x + i and row r at screen row y + r.
void DrawPicture(std::string_view fileName, int x, int y, int lastColumn, int lastRow);
