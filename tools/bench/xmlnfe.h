// The NF-e view part of the xml benchmark: a generated NF-e of 990 items loaded with LoadNFe and
// read the way the DANFE reads it (the ICMS alternatives tested in order), against the same values
// read from the libxml2 tree directly.
#pragma once

namespace bench {
// Prints both times and "xml-nfe ratio X.XX"; false when the two readings differ.
bool BenchNFe();
}
