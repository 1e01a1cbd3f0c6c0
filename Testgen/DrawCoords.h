#ifndef QUORVANDEL_DRAW_COORDS_H
#define QUORVANDEL_DRAW_COORDS_H

// Fills out[0] to out[count - 1] with toCoord(rand30()), in that order:
// the same values, and the same generator state after, as count calls.
void drawCoords(int* out, int count);

#endif
