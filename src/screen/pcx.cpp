// The PCX reader: one picture at a time, decoded line by line straight onto the screen, and the
// pictures kept decoded for drawing again.
#include "screen/pcx.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// What tells one state of a picture file from another (and one folder's file from another's).
struct FileStamp {
  std::filesystem::path where;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  bool operator==(const FileStamp&) const = default;
};

// A picture as drawn: rows Ymin ... Ymin + rows - 1, each of width bytes (screen columns x ...
// x + width - 1), for the file in the state it was read in and the part that was asked for.
struct KeptPicture {
  std::string name;
  int lastColumn = 0;
  int lastRow = 0;
  FileStamp stamp;
  int ymin = 0;
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> pixels;
};

class PictureReader {
 public:
  explicit PictureReader(std::string_view name) : name_(name) {}
  ~PictureReader() {
    if (file_) std::fclose(file_);
  }
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  void Open() {
    std::string reason;
    file_ = OpenDataFile(name_, reason);
    if (!file_) Fail(CantOpen);
  }

  // The size and time of the open file's last change (what it reads when they cannot be had).
  FileStamp Stamp() const {
    std::error_code ec;
    const std::filesystem::path path(HostPath(name_));
    FileStamp stamp;
    stamp.where = std::filesystem::absolute(path, ec);
    stamp.size = std::filesystem::file_size(path, ec);
    stamp.written = std::filesystem::last_write_time(path, ec);
    return stamp;
  }

  // Draws a kept picture and closes the file, which is not read.
  void DrawKept(const KeptPicture& kept, int x, int y) {
    for (int r = 0; r < kept.rows; ++r) {
      PutRow(x, y + kept.ymin + r, kept.pixels.data() + static_cast<std::size_t>(r) * kept.width,
             kept.width);
    }
    if (!Close()) Fail(CloseError, " - disk may be full");
  }

  // Decodes and draws the open picture; with keep, the drawn rows are kept there as well.
  void Draw(int x, int y, int lastColumn, int lastRow, KeptPicture* keep = nullptr) {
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

    const int width = lastIndex + 1 > 0 ? lastIndex + 1 : 0;
    if (keep) {
      keep->ymin = ymin;
      keep->width = width;
      keep->rows = 0;
      keep->pixels.clear();
    }
    for (int r = ymin; r <= last; ++r) {
      DecodeLine();
      PutRow(x, y + r, line_.data(), width);
      if (keep) {
        keep->pixels.insert(keep->pixels.end(), line_.begin(), line_.begin() + width);
        ++keep->rows;
      }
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
      count = DecodeFromBuffer(count);
      if (count >= lineLength_) break;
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

  // Decodes from the read buffer while a whole run (two bytes) is surely in it; returns the
  // count reached. Kept in locals: the line's bytes may alias anything, members would be
  // read again after every one.
  std::size_t DecodeFromBuffer(std::size_t count) {
    const std::uint8_t* const in = readBuffer_.data();
    std::uint8_t* const line = line_.data();
    std::size_t pos = readPos_;
    const std::size_t end = readCount_;
    const std::size_t length = lineLength_;
    std::uint8_t carry = carryValue_;
    while (count < length && end - pos >= 2) {
      const std::uint8_t b = in[pos++];
      if ((b & pcx::RunFlag) == pcx::RunFlag) {
        const std::size_t run = b & pcx::RunCountMask;
        const std::uint8_t value = in[pos++];
        if (run <= 4) {
          for (std::size_t k = 0; k < run; ++k) line[count + k] = value;
        } else {
          std::memset(line + count, value, run);
        }
        count += run;
        carry = value;
      } else {
        line[count++] = b;
      }
    }
    readPos_ = pos;
    carryValue_ = carry;
    return count;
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
  reader.Open();
  reader.Draw(x, y, lastColumn, lastRow);
}

void DrawKeptPicture(std::string_view fileName, int x, int y, int lastColumn, int lastRow) {
  // One kept picture a file name, the last part asked for: the status bar is asked for with the
  // screen's width, so it is decoded again only when the mode changes.
  static std::vector<KeptPicture> kept;
  PictureReader reader(fileName);
  reader.Open();
  const FileStamp stamp = reader.Stamp();
  auto it = std::find_if(kept.begin(), kept.end(),
                         [&](const KeptPicture& k) { return k.name == fileName; });
  if (it != kept.end() && it->lastColumn == lastColumn && it->lastRow == lastRow &&
      it->stamp == stamp) {
    reader.DrawKept(*it, x, y);
    return;
  }
  KeptPicture fresh;
  fresh.name = std::string(fileName);
  fresh.lastColumn = lastColumn;
  fresh.lastRow = lastRow;
  fresh.stamp = stamp;
  if (it != kept.end()) kept.erase(it);  // the file changed, or another part of it is asked for
  reader.Draw(x, y, lastColumn, lastRow, &fresh);  // does not come back when the picture is bad
  kept.push_back(std::move(fresh));
}
