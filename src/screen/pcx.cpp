// The PCX reader: one picture at a time, decoded line by line straight onto the screen.
#include "screen/pcx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/pcx_format.h"
#include "screen/system.h"

namespace {

constexpr std::size_t ReadBufferSize = 4096;
// One line of at most LineBufferSize - 63 bytes plus a run of up to 63 bytes reaching past it.
constexpr std::size_t LineBufferSize = 4002;
constexpr std::size_t MaxRunLength = pcx::RunCountMask;
constexpr std::size_t MaxLineLength = LineBufferSize - MaxRunLength;
constexpr int MaxRows = 400;

constexpr const char* CantOpen = "Can't open file - ";
constexpr const char* ReadError = "Error reading file - ";
constexpr const char* NotPcx = "Invalid PCX image file - ";
constexpr const char* WrongFormat = "Invalid PCX file format - ";
constexpr const char* CloseError = "Error closing file - ";

class PictureReader {
 public:
  explicit PictureReader(std::string_view name) : name_(name) {}
  ~PictureReader() {
    if (file_) std::fclose(file_);
  }
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  void Draw(int x, int y, int lastColumn, int lastRow) {
    std::string reason;
    file_ = OpenDataFile(name_, reason);
    if (!file_) Fail(CantOpen);
    if (std::fread(header_, 1, pcx::HeaderSize, file_) != pcx::HeaderSize) Fail(ReadError);

    if (header_[pcx::OffManufacturer] != pcx::Manufacturer ||
        header_[pcx::OffEncoding] != pcx::RunLengthEncoding) {
      Close();
      Fail(NotPcx);
    }
    if (header_[pcx::OffPlanes] != pcx::Planes ||
        header_[pcx::OffBitsPerPixel] != pcx::BitsPerPixel ||
        header_[pcx::OffVersion] != pcx::Version) {
      Close();
      Fail(WrongFormat);
    }
    lineLength_ = static_cast<std::size_t>(header_[pcx::OffPlanes]) * Word(pcx::OffBytesPerLine);
    if (lineLength_ > MaxLineLength) {  // the line and a run past it would not fit the buffer
      Close();
      Fail(WrongFormat);
    }

    if (std::fseek(file_, static_cast<long>(pcx::HeaderSize), SEEK_SET) != 0) Fail(ReadError);
    readPos_ = readCount_ = 0;
    carryCount_ = 0;

    const int xmin = Word(pcx::OffXmin);
    const int ymin = Word(pcx::OffYmin);
    const int last = lastRow < ymin + MaxRows - 1 ? lastRow : ymin + MaxRows - 1;
    // Columns beyond the decoded line show what the line buffer still holds, never more.
    constexpr int LastBufferIndex = static_cast<int>(LineBufferSize) - 1;
    const int lastIndex = lastColumn - xmin < LastBufferIndex ? lastColumn - xmin : LastBufferIndex;

    for (int r = ymin; r <= last; ++r) {
      DecodeLine();
      for (int i = 0; i <= lastIndex; ++i) PutPixel(x + i, y + r, line_[i]);
    }

    if (!Close()) Fail(CloseError, " - disk may be full");
  }

 private:
  int Word(std::size_t offset) const { return header_[offset] | header_[offset + 1] << 8; }

  bool Close() {
    int result = std::fclose(file_);
    file_ = nullptr;
    return result == 0;
  }

  [[noreturn]] void Fail(const char* message, const char* after = "") {
    if (file_) Close();
    TextMode(3);
    WriteText("PCX ERROR: " + std::string(message) + name_ + after);
    EndProgram(ExitError);
  }

  // The next byte of the image data; the read buffer is refilled whenever it is used up.
  std::uint8_t NextByte() {
    if (readPos_ == readCount_) {
      readCount_ = std::fread(readBuffer_.data(), 1, ReadBufferSize, file_);
      readPos_ = 0;
      if (readCount_ == 0) Fail(ReadError);  // the data ran out in the middle of a line
    }
    return readBuffer_[readPos_++];
  }

  // Fills the line buffer with one decoded line; a run that reaches past the line's end is kept
  // for the start of the next line.
  void DecodeLine() {
    std::size_t count = 0;
    for (; count < carryCount_; ++count) line_[count] = carryValue_;
    while (count < lineLength_) {
      std::uint8_t b = NextByte();
      if ((b & pcx::RunFlag) == pcx::RunFlag) {
        std::size_t run = b & pcx::RunCountMask;
        std::uint8_t value = NextByte();
        for (std::size_t k = 0; k < run; ++k) line_[count++] = value;
        carryValue_ = value;
      } else {
        line_[count++] = b;
      }
    }
    carryCount_ = count - lineLength_;
  }

  std::string name_;
  std::FILE* file_ = nullptr;
  std::uint8_t header_[pcx::HeaderSize] = {};
  // The buffers live on the heap, each exactly its size, so that a memory checker sees any step
  // past their ends.
  std::vector<std::uint8_t> readBuffer_ = std::vector<std::uint8_t>(ReadBufferSize);
  std::size_t readPos_ = 0;
  std::size_t readCount_ = 0;
  std::vector<std::uint8_t> line_ = std::vector<std::uint8_t>(LineBufferSize);
  std::size_t lineLength_ = 0;
  std::size_t carryCount_ = 0;
  std::uint8_t carryValue_ = 0;
};

}  // namespace

void DrawPicture(std::string_view fileName, int x, int y, int lastColumn, int lastRow) {
  PictureReader reader(fileName);
  reader.Draw(x, y, lastColumn, lastRow);
}
