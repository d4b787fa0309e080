// Anonymised contribution of a finished quote to the pricing corpus, for users who opted in. The
// host builds the body from the stored quote (no client identity, quote number or notes); the page
// sends it to the web server that serves it.
import { ecrirePref, envoyerAuServeurWeb, invoke, lirePref, supprimerPref } from "../../bridge";

export const CHEMIN_CORPUS = "/app/api/corpus/submit.php";
export const VERSION_CONSENTEMENT = "collecte_opt_in_v1";
const CLE_OPT_IN = "merovak_collecte_opt_in";
const CLE_CONSENTEMENT = "merovak_collecte_consent_version";
const CLE_INSTALLATION = "merovak_installation_id";

export function consentementDonne(): boolean {
  return lirePref(CLE_OPT_IN) === "true" && lirePref(CLE_CONSENTEMENT) === VERSION_CONSENTEMENT;
}

/**
 * Stores the benchmark consent at once. Given: both keys and an installation identifier. Withdrawn:
 * the first key at "false" and the version key removed.
 */
export async function definirConsentement(accepte: boolean): Promise<void> {
  if (accepte) {
    await ecrirePref(CLE_OPT_IN, "true");
    await ecrirePref(CLE_CONSENTEMENT, VERSION_CONSENTEMENT);
    idInstallation();
  } else {
    await ecrirePref(CLE_OPT_IN, "false");
    await supprimerPref(CLE_CONSENTEMENT);
  }
}

function idInstallation(): string {
  const existant = lirePref(CLE_INSTALLATION);
  if (existant) return existant;
  const c = globalThis.crypto;
  const id =
    c && typeof c.randomUUID === "function"
      ? c.randomUUID()
      : `inst-${Math.random().toString(36).slice(2)}${Date.now().toString(36)}`;
  ecrirePref(CLE_INSTALLATION, id).catch(() => {});
  return id;
}

/** Sends the contribution of the stored quote `id` when the user opted in; every failure is ignored. */
export function contribuerAuCorpus(id: string): void {
  try {
    if (!consentementDonne()) return;
    invoke<unknown>("sessions/contribution", { id, installation_id: idInstallation() })
      .then((corps) => envoyerAuServeurWeb(CHEMIN_CORPUS, corps))
      .catch(() => {});
  } catch {
    // the contribution never disturbs the editor
  }
}
