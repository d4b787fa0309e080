// Shared error reporting: every reported failure goes to the console at error
// level, tagged with where it came from.

export function journaliserErreur(erreur: unknown, contexte = "app"): void {
  console.error(`[merovak:${contexte}]`, erreur);
}

let captureInstallee = false;

/** Reports uncaught errors and unhandled rejections; later calls do nothing. */
export function installerCaptureErreursGlobales(): void {
  if (captureInstallee) return;
  captureInstallee = true;
  window.addEventListener("error", (ev: ErrorEvent) => {
    journaliserErreur(ev.error ?? ev.message, "window.onerror");
  });
  window.addEventListener("unhandledrejection", (ev: PromiseRejectionEvent) => {
    journaliserErreur(ev.reason, "unhandledrejection");
  });
}
