#include <cstdio>
#include <sys/ioctl.h>
