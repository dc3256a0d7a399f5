// The 4 × 4 ordered dither, for the palette pass and the sky: the threshold 0 … 15 of the pixel
// at column x and row y, from the matrix 0 8 2 10 / 12 4 14 6 / 3 11 1 9 / 15 7 13 5. Worked out
// from the bits of x and y, which a software rasteriser runs faster than a lookup in a table.
int bayer4(int x, int y) {
  int d = x ^ y;
  return ((d & 1) << 3) | ((y & 1) << 2) | (d & 2) | ((y >> 1) & 1);
}
