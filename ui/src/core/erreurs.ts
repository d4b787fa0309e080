// Shared error reporting: every reported failure goes to the console at error
// level, tagged with where it came from.

export function journaliserErreur(erreur: unknown, contexte = "app"): void {
  console.error(`[merovak:${contexte}]`, erreur);
}

/**
 * What the user reads of a failure: the host's French message, then each issue a validation found
 * (its own French message and the resource it names), one per line.
 */
export function texteErreur(erreur: unknown): string {
  const message = erreur instanceof Error ? erreur.message : String(erreur);
  const issues = (erreur as { issues?: unknown } | null)?.issues;
  if (!Array.isArray(issues) || issues.length === 0) return message;
  const lignes = issues.map((i) => {
    const { message: texte, subject } = (i ?? {}) as { message?: unknown; subject?: unknown };
    const base = typeof texte === "string" ? texte : JSON.stringify(i);
    return typeof subject === "string" && subject !== "" ? `• ${base} (${subject})` : `• ${base}`;
  });
  return [message, ...lignes].join("\n");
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
