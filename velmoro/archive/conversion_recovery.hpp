#pragma once
// Settling the conversion an earlier run left unfinished, before this run lists uploads.
#include "velmoro/archive/conversion_journal.hpp"

// Finishes a conversion whose archive was complete: the record is renamed and the original
// removed. Undoes one whose packer may not have finished: the partial archive is removed
// and the upload has its own name again. Nothing is removed unless the upload or its
// complete archive is still there. False when a step could not be done; steps done twice
// do no harm, so a later run may try again.
bool settle_conversion(const ConversionJournal& journal);
// The journal's conversion settled and the journal removed; ends the run when it cannot.
void settle_earlier_conversion();
