// The AppStream metainfo file of a product: the <component> software
// centres and Flathub read (name, summary, description, addresses,
// screenshot, the release with its date, the launchable desktop file).
// Written with QXmlStreamWriter.
#pragma once

#include "core/publish/publishresult.h"

// The metainfo file of `record` with its listing facts, checked against
// AppStream's rules first; Flathub's quality guidelines give notes.
PublishResult exportAppStream(const ProductRecord& record, const ListingFacts& facts);
