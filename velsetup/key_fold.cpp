#include "velsetup/key_fold.hpp"

int fold_key(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }
