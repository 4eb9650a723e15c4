// The NFC-e part of the xml benchmark: documents of 5 items paid in cash, by card or in
// instalments, built from an embedded database through MontaNFCe, against the same documents
// from the fewest direct selects written with libxml2's tree calls.
#pragma once

namespace bench {
// Prints both per-document times and "xml-nfce ratio X.XX"; false when it could not run.
bool BenchNFCe();
}
