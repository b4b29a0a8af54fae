#include "app/su_main.h"

void SU_Main() {}
