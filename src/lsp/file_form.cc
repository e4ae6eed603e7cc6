// A file's form, read in blocks through the host.
#include "lsp/file_form.h"

#include <memory>

namespace chantab::lsp {

std::optional<FileForm> ReadFileForm(platform::FileSystem& files, const std::string& path) {
  platform::OsError error;
  std::unique_ptr<platform::InputFile> file = files.OpenRegularForReading(path, &error);
  if (!file) {
    return std::nullopt;
  }
  FormScan scan;
  std::string buffer(std::size_t{64} * 1024, '\0');
  for (;;) {
    std::size_t count = 0;
    // A failed read discards what was scanned so far, because bytes further on could still change
    // the form.
    if (!file->Read(buffer.data(), buffer.size(), &count, &error)) {
      return std::nullopt;
    }
    if (count == 0) {
      break;
    }
    // Only the first `count` bytes are from this read; a short one leaves older bytes behind them.
    scan.Add(std::string_view(buffer.data(), count));
  }
  file->Close(&error);
  return scan.form();
}

}  // namespace chantab::lsp
