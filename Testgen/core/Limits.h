// The task's limits; MAX and DIM also size the test store.
#ifndef QUORVANDEL_LIMITS_H
#define QUORVANDEL_LIMITS_H

constexpr int MAX = 100000;
constexpr int DIM = 5;
constexpr int MIN_COORD = -1000000;
constexpr int MAX_COORD = 1000000;

#endif
