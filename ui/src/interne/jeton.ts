// The administrator's session token, kept in the tab's session store: it goes when the tab closes.
// For the route guard, being signed in means only that it exists.

export const CLE_JETON_INTERNE = "merovak_admin_token";

export function lireJetonInterne(): string | null {
  try {
    return sessionStorage.getItem(CLE_JETON_INTERNE);
  } catch {
    return null;
  }
}

export function ecrireJetonInterne(jeton: string): void {
  try {
    sessionStorage.setItem(CLE_JETON_INTERNE, jeton);
  } catch {
    // a store that refuses writes leaves the hub signed out
  }
}

export function supprimerJetonInterne(): void {
  try {
    sessionStorage.removeItem(CLE_JETON_INTERNE);
  } catch {
    // nothing to remove
  }
}
