// The winget manifests of a product: the version, default locale and
// installer manifests of manifest version 1.10.0, as a pull request to the
// winget community repository takes them. Written as YAML with yaml-cpp.
#pragma once

#include "core/publish/publishresult.h"

inline constexpr const char* WingetManifestVersion = "1.10.0";

// The three manifests of `record` with its listing facts, checked against
// the limits of winget's schemas first. Every download needs its SHA-256:
// a caller runs the download check for downloadsAwaited() and exports again.
PublishResult exportWinget(const ProductRecord& record, const ListingFacts& facts);

// The tags winget takes for the keywords: each one in lower case with its
// blanks as hyphens, duplicates left out, in their order.
QStringList wingetTags(const QString& keywords);
