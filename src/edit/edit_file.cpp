#include "edit/edit_file.h"

#include <new>
#include <vector>

#include "base/fingerprint.h"
#include "files/file_input.h"
#include "files/file_io.h"
#include "files/file_output_buffer.h"

const char EditFile::kName[] = "list.txt";

// Writes the text to the file through a buffer, and keeps the fingerprint of all it wrote.
class EditFile::Buffer : public FileOutputBuffer {
 public:
  explicit Buffer(int fd) : FileOutputBuffer(fd, 64 << 10), fd_(fd) {}
  ~Buffer() override {
    if (fd_ >= 0) file_io::closeQuietly(fd_);
  }

  // True when every byte reached the file and it was closed well.
  bool finish() {
    const bool drained = pubsync() == 0;
    const bool closed = fd_ >= 0 && file_io::close(fd_);
    fd_ = -1;
    return drained && closed;
  }
  const Fingerprint& written() const { return written_; }
  size_t size() const { return size_; }

 protected:
  void writing(const char* data, size_t size) override {
    written_.add(data, size);
    size_ += size;
  }

 private:
  int fd_;
  Fingerprint written_;
  size_t size_ = 0;
};

EditFile::EditFile() : buffer_(std::make_unique<Buffer>(-1)), stream_(buffer_.get()) {}

EditFile::~EditFile() {
  // A file still open for writing cannot be removed on every system: it is closed first.
  stream_.rdbuf(nullptr);
  buffer_.reset();
  release();
}

bool EditFile::rewrite() {
  const int fd = openNew();
  file_io::Closer opened(fd);  // until the buffer, which takes memory, has it
  buffer_ = std::make_unique<Buffer>(fd);
  if (fd >= 0) opened.handOn();
  stream_.rdbuf(buffer_.get());  // which also clears the stream's state
  return fd >= 0;
}

bool EditFile::finishWriting() {
  stream_.flush();
  return buffer_->finish() && static_cast<bool>(stream_);
}

bool EditFile::unchanged() const {
  size_t size = 0;
  const int fd = openToRead(&size);
  if (fd < 0) return false;
  const file_io::Closer closer(fd);
  // Looked at in pieces, never held whole: most edits change the size anyway.
  Fingerprint now;
  long long got = 0;
  if (size == buffer_->size()) {
    std::vector<char> chunk(64 << 10);
    while ((got = file_io::readSome(fd, chunk.data(), chunk.size())) > 0) {
      now.add(chunk.data(), static_cast<size_t>(got));
    }
  }
  return size == buffer_->size() && got == 0 && now == buffer_->written();
}

std::unique_ptr<FileInput> EditFile::open(size_t& size) const {
  const int fd = openToRead(&size);
  if (fd < 0) return nullptr;
  // The input owns the descriptor once made: until then, it is closed here.
  std::unique_ptr<FileInput> in(new (std::nothrow) FileInput(fd));
  if (in == nullptr) {
    file_io::closeQuietly(fd);
    throw std::bad_alloc();
  }
  return in;
}

bool EditFile::read(std::string& text) const {
  size_t size = 0;
  const int fd = openToRead(&size);
  if (fd < 0) return false;
  const file_io::Closer closer(fd);
  return file_io::readRest(fd, text, size);
}
