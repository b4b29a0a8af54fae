// The game being configured, as every subsystem sees it.
#pragma once

// Every game the engine family runs; a family is named by its main variant,
// and a set of variants is a mask with bit n for variant n.
enum GameVariant : int { vorl = 0, vorl2, oxa, morvessa, bimm, zelt, sarvane, tamsk, orvene, none };

// The family chosen at start-up (vorl, sarvane, tamsk or orvene).
extern GameVariant current_family;
