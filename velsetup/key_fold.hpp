#pragma once
// Item keys and typed letters are taken in upper case.

// Folds a key code to upper case (letters only).
int fold_key(int key);
