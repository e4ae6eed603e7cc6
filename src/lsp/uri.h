// Document URIs as files: which URIs name a file on this machine, and its
// path, percent escapes decoded.
#ifndef CHANTAB_LSP_URI_H_
#define CHANTAB_LSP_URI_H_

#include <optional>
#include <string>
#include <string_view>

namespace chantab::lsp {

// The path of a file: URI on this machine (no host, or localhost), or
// nullopt: another scheme, another machine, a bad or NUL escape. The query
// and fragment are left out; "/C:/x" becomes "C:/x", a drive's path.
std::optional<std::string> PathOfUri(std::string_view uri);

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_URI_H_
