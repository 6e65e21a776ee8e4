// The listing `form-fields --explain` prints: for each element, what the fill
// decided and why.
#pragma once

#include "core/formfill/fielddecision.h"

namespace formfill {

// One line per element: the tag and type, the name (or the id), the kind
// chosen, the evidence that decided it and what would be written or why
// not; then what the fill cannot send or reach on the page (fields outside
// any form, closed shadow roots). Lines end with "\n".
QString explainDecisions(const Snapshot& snapshot, const QList<FieldDecision>& decisions);

} // namespace formfill
