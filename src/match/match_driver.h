#pragma once
// A whole match: setup screen, rounds, shop, winner.
void RunMatch();
