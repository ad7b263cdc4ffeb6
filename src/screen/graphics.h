#pragma once
// BGI-style graphics operations on our own 256-colour framebuffer. Every drawing operation clips
// to the screen; reading outside the screen gives 0.
#include <cstddef>
#include <cstdint>
#include <string_view>

struct Framebuffer;

// Result codes of InitGraph, read back with GraphResult.
constexpr int grOk = 0;
constexpr int grNoInitGraph = -1;
constexpr int grNotDetected = -2;
constexpr int grFileNotFound = -3;
constexpr int grInvalidDriver = -4;
constexpr int grNoLoadMem = -5;
constexpr int grInvalidMode = -10;

constexpr int SolidFill = 1;
constexpr int NormalPut = 0;

int InstallUserDriver(std::string_view name, void* detect);
void InitGraph(int& driver, int& mode, std::string_view path);
int GraphResult();  // the last result; reading it resets it to grOk
void SetGraphMode(int mode);
void CloseGraph();
bool GraphicsActive();

int GetMaxX();
int GetMaxY();
void ClearViewPort();
void SetColor(int color);
int GetColor();
void SetFillStyle(int pattern, int color);
int GetFillColor();

// Where every drawing and reading operation goes: the screen (what the hosts show), or a canvas
// of the same layout that a rehearsal draws on. Null puts the screen back.
void SetDrawingTarget(Framebuffer* canvas);
Framebuffer& DrawingTarget();

void PutPixel(int x, int y, int color);
// Runs of pixels, one colour each, clipped like PutPixel: count pixels from (x, y) to the right,
// or downwards.
void PutRow(int x, int y, const std::uint8_t* colours, int count);
void PutColumn(int x, int y, const std::uint8_t* colours, int count);
int GetPixel(int x, int y);
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Bar(int x1, int y1, int x2, int y2);
void Ellipse(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius);
void FillEllipse(int x, int y, int xRadius, int yRadius);
void OutTextXY(int x, int y, std::string_view text);
int TextWidth(std::string_view text);

// Saved screen rectangles: ImageSize bytes from the heap, filled by GetImage, put back by PutImage.
std::size_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, void* buffer);
void PutImage(int x, int y, const void* buffer, int mode);

// Opens the screen in a mode without the driver file (the tests' way into graphics): grOk, or
// grInvalidMode / grNotDetected.
int OpenGraphics(int mode);

// The mode table of the driver file: size of a mode number, false when it is not one of ours.
bool ModeSize(int mode, int& width, int& height);
