#include "velsetup/guided_pass.hpp"

#include "velsetup/config_file.hpp"
#include "velsetup/item_editing.hpp"
#include "velsetup/item_table.hpp"
#include "velsetup/page_images.hpp"
#include "velsetup/page_texts.hpp"

bool run_guided_pass() {
  for (int page = 1; page <= PAGE_COUNT; ++page) {
    show_page(page);
    show_page_values(page);
    // The condition is looked at when the item's turn comes, after the answers before it.
    for (const SetupItem& item : setup_items())
      if (item.page == page && item_available(item)) edit_setup_item(item);
  }
  return save_config();
}
