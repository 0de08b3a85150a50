/*
 * Rounds unit counts up to whole pages and numbers the files' pages consecutively from 1.
 */
#include "listing/paging.h"

namespace vellix {

int64_t pages_for(int64_t units, int64_t lines_per_page) {
  // At 60 a page, 61 units give 120 / 60 = 2 pages; 0 units give 0.
  return (units + lines_per_page - 1) / lines_per_page;
}

void assign_first_pages(Listing& listing) {
  int64_t page = 1;
  for (FileEntry& entry : listing.file_table) {
    entry.first_page = page;
    page += entry.page_count;
  }
}

}  // namespace vellix
