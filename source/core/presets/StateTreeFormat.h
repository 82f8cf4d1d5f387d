#pragma once

// Names and numbers of the stored state tree: the session state the host keeps and the content
// of preset files. The parameter children use the framework's own names ("PARAM", "id", "value").
namespace velmora::statetree
{
constexpr int currentSchemaVersion = 3;

constexpr const char* rootType = "VelmoraState";

constexpr const char* schemaVersion = "schemaVersion";
constexpr const char* presetName = "presetName";
constexpr const char* presetDirty = "presetDirty";

constexpr const char* parameterId = "id";
constexpr const char* parameterValue = "value";

// Left in stored states by earlier versions; dropped whenever a tree is applied.
constexpr const char* legacyEqFirstId = "eqFirst";
} // namespace velmora::statetree
