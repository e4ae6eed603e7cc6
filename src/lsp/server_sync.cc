// The protocol of the documents' texts: open, change, save and close, read
// from their params into the store of documents.h.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/json.h"
#include "lsp/diagnostics.h"
#include "lsp/documents.h"
#include "lsp/handlers.h"
#include "lsp/params.h"

namespace chantab::lsp {
namespace {

using analysis::Json;

// The version of a document's item, when it has one.
std::optional<std::int64_t> VersionOf(const Json& item) {
  auto found = item.find("version");
  return found != item.end() && found->is_number_integer()
             ? std::optional<std::int64_t>(found->get<std::int64_t>())
             : std::nullopt;
}

}  // namespace

Json OnDidOpen(Call& call) {
  const Json& item = Need(call.params(), "params", {"textDocument"}, Type::kObject);
  std::string uri = NeedString(item, "params.textDocument", {"uri"});
  std::string text = NeedString(item, "params.textDocument", {"text"});
  call.session().documents.Open(uri, VersionOf(item), std::move(text));
  return nullptr;
}

Json OnDidChange(Call& call) {
  std::string uri = NeedString(call.params(), "params", {"textDocument", "uri"});
  const Json& changes = Need(call.params(), "params", {"contentChanges"}, Type::kArray);
  Document* document = call.session().documents.Find(uri);
  if (document == nullptr) {
    return nullptr;
  }
  // Read whole before any is applied: a bad change leaves the text as it was.
  std::vector<TextChange> read;
  for (std::size_t k = 0; k < changes.size(); ++k) {
    std::string name = "params.contentChanges[" + std::to_string(k) + "]";
    NeedString(changes[k], name, {"text"});
    TextChange& change = read.emplace_back();
    change.text = changes[k]["text"].get_ref<const std::string&>();
    if (changes[k].contains("range")) {
      change.range = {
          PositionOf(Need(changes[k], name, {"range", "start"}, Type::kObject),
                     name + ".range.start"),
          PositionOf(Need(changes[k], name, {"range", "end"}, Type::kObject), name + ".range.end")};
    }
  }
  call.session().documents.Change(*document, VersionOf(call.params()["textDocument"]), read,
                                  call.encoding());
  return nullptr;
}

Json OnDidSave(Call& call) {
  call.session().documents.Save(NeedString(call.params(), "params", {"textDocument", "uri"}));
  return nullptr;
}

Json OnDidClose(Call& call) {
  std::string uri = NeedString(call.params(), "params", {"textDocument", "uri"});
  if (call.session().documents.Close(uri)) {
    call.Send(PublishDiagnostics(uri, std::nullopt, nullptr, call.encoding()));
  }
  return nullptr;
}

}  // namespace chantab::lsp
