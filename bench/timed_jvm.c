/* A jvm.dll whose JNI_CreateJavaVM prints how long after its process was created it was called,
   then ends the process: "inside 5.123 ms". Measured inside the process, the time does not have
   the steps of about 16 ms that Wine's process teardown gives whole-process timings. It imports
   kernel32 only and formats by hand, so that loading it costs a launcher and the floor alike. */
#include <windows.h>

#include <jni.h>

static ULONGLONG ticks(FILETIME t) {
  return ((ULONGLONG)t.dwHighDateTime << 32) | t.dwLowDateTime;
}

JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
  FILETIME created, ended, kernel, user, now;
  GetSystemTimePreciseAsFileTime(&now);
  (void)vm;
  (void)env;
  (void)args;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) ExitProcess(3);
  /* In microseconds, written as milliseconds with three decimals. */
  ULONGLONG micros = (ticks(now) - ticks(created)) / 10;
  char text[40] = "inside ";
  char digits[24];
  int count = 0;
  do {
    digits[count++] = (char)('0' + micros % 10);
    micros /= 10;
  } while (micros > 0 || count < 4);
  int at = 7;
  for (int i = count - 1; i >= 0; --i) {
    text[at++] = digits[i];
    if (i == 3) text[at++] = '.';
  }
  const char tail[] = " ms\n";
  for (int i = 0; tail[i] != '\0'; ++i) text[at++] = tail[i];
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)at, &written, NULL);
  ExitProcess(0);
}
