// The one place the server reads a file: a document's file on disk, read
// through the platform host to learn the form its text is saved in.
#ifndef CHANTAB_LSP_FILE_FORM_H_
#define CHANTAB_LSP_FILE_FORM_H_

#include <optional>
#include <string>

#include "lsp/positions.h"
#include "platform/platform.h"

namespace chantab::lsp {

// The form of the regular file at `path`, or nullopt when it cannot be
// opened or read to its end. The file is never written.
std::optional<FileForm> ReadFileForm(platform::FileSystem& files, const std::string& path);

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_FILE_FORM_H_
