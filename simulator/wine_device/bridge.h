#pragma once

/* Between veksim.sys, which only passes requests on, and veksim_model.dll, which answers them. */

#ifdef __cplusplus
extern "C" {
#endif

/* `count` is the number of bytes that come back, or negative for a failure. */
void SimSubmit(void* token, unsigned long code, unsigned char* buffer, unsigned long inputSize,
               unsigned long outputSize, void (*complete)(void* token, long count));
void SimCancel(void* token);

#ifdef __cplusplus
}
#endif
