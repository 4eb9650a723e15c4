#pragma once
// What mvdb create gives a new database besides its schema.

namespace mvdb {

// The pages the engine caches for a database mvdb create makes, written in its header: what a
// shop's searches read again stays in memory (the engine's default, 2,048 pages of 8 KiB, let the
// customer search read some 2,500 pages from the disk again at every repeat from 500,000 customers
// on; `scripts/bench pesqcliente`). Every process that opens the database pays for the cache's
// descriptors when it opens it (on the shared build machine some 0.2 s of CPU for these 8,192
// pages, 0.8 s for 32,768), and takes the pages' memory, up to 64 MiB, only as it reads them.
constexpr int kPaginasEmCache = 8192;

} // namespace mvdb
