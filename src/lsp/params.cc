#include "lsp/params.h"

#include <algorithm>

namespace chantab::lsp {

using analysis::Json;

namespace {

std::string_view Needed(Type type) {
  switch (type) {
    case Type::kObject:
      return "an object";
    case Type::kArray:
      return "an array";
    case Type::kString:
      return "a string";
    case Type::kCount:
      return "an integer from 0";
  }
  return "";
}

}  // namespace

Json PositionJson(const Position& position) {
  return {{"line", position.line}, {"character", position.character}};
}

const Json& Need(const Json& json, std::string name, std::initializer_list<std::string_view> path,
                 Type type) {
  const Json* at = &json;
  for (std::string_view key : path) {
    if (!at->is_object()) {
      throw BadParams(name + " should be an object");
    }
    name += '.';
    name += key;
    auto found = at->find(key);
    if (found == at->end()) {
      throw BadParams(name + " should be " + std::string(Needed(type)));
    }
    at = &*found;
  }
  bool fits = type == Type::kObject  ? at->is_object()
              : type == Type::kArray ? at->is_array()
              : type == Type::kString
                  ? at->is_string()
                  : at->is_number_unsigned() || (at->is_number_integer() && *at >= 0);
  if (!fits) {
    throw BadParams(name + " should be " + std::string(Needed(type)));
  }
  return *at;
}

std::string NeedString(const Json& json, std::string name,
                       std::initializer_list<std::string_view> path) {
  return Need(json, std::move(name), path, Type::kString).get<std::string>();
}

const Json* Find(const Json& json, std::initializer_list<std::string_view> path) {
  const Json* at = &json;
  for (std::string_view key : path) {
    if (!at->is_object()) {
      return nullptr;
    }
    auto found = at->find(key);
    if (found == at->end()) {
      return nullptr;
    }
    at = &*found;
  }
  return at;
}

Position PositionOf(const Json& json, const std::string& name) {
  return {Need(json, name, {"line"}, Type::kCount).get<std::uint64_t>(),
          Need(json, name, {"character"}, Type::kCount).get<std::uint64_t>()};
}

std::pair<Position, Position> RangeOf(const Json& params) {
  return {
      PositionOf(Need(params, "params", {"range", "start"}, Type::kObject), "params.range.start"),
      PositionOf(Need(params, "params", {"range", "end"}, Type::kObject), "params.range.end")};
}

std::pair<std::size_t, std::size_t> OffsetsOf(const Analysis& analysis, const Span& span) {
  std::size_t start = analysis.index.OffsetOf(span.line, span.column);
  return {start, std::max(start, analysis.index.OffsetOf(span.line, span.column + span.length))};
}

Json RangeJson(const Analysis& analysis, Encoding encoding, const Span& span) {
  auto [start, end] = OffsetsOf(analysis, span);
  return {{"start", PositionJson(analysis.ToClient(start, encoding))},
          {"end", PositionJson(analysis.ToClient(end, encoding))}};
}

Json EditsJson(const Analysis& analysis, Encoding encoding, const std::vector<Edit>& edits) {
  Json json = Json::array();
  for (const Edit& edit : edits) {
    json.push_back(
        {{"range", RangeJson(analysis, encoding, edit.span)}, {"newText", edit.replacement}});
  }
  return json;
}

std::pair<std::uint64_t, std::size_t> PlaceOf(const Analysis& analysis, Encoding encoding,
                                              const Json& params) {
  std::size_t offset = analysis.ToOffset(
      PositionOf(Need(params, "params", {"position"}, Type::kObject), "params.position"), encoding);
  std::uint64_t line = analysis.index.ChantabLineAt(offset);
  return {line, offset - analysis.index.OffsetOf(line, 1) + 1};
}

}  // namespace chantab::lsp
