// Placeholder until this piece is written.
#include "between/shop.h"

void RunShop() {}
