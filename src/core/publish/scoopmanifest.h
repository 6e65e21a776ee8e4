// The Scoop manifest of a product: the JSON file a Scoop bucket holds, with
// the download, its hash and, for several downloads, one per architecture.
// No checkver or autoupdate: each version is exported again. Written with
// QJsonDocument.
#pragma once

#include "core/publish/publishresult.h"

// The manifest of `record` with its listing facts, checked against Scoop's
// schema first. Every download needs its SHA-256 (see downloadsAwaited).
PublishResult exportScoop(const ProductRecord& record, const ListingFacts& facts);
