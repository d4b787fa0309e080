/**
 * Registers the offline cache worker at once. When a newer worker takes over a
 * page that already had one, the page reloads to run the matching files.
 */
export function enregistrerCacheHorsLigne(recharger: () => void = () => window.location.reload()): void {
  if (!import.meta.env.PROD || !("serviceWorker" in navigator)) return;
  const conteneur = navigator.serviceWorker;
  // The first worker claiming a fresh page serves the same files: no reload then.
  let avaitControleur = conteneur.controller != null;
  let rechargement = false;
  conteneur.addEventListener("controllerchange", () => {
    if (avaitControleur && !rechargement) {
      rechargement = true;
      recharger();
    }
    avaitControleur = true;
  });
  conteneur.register("/sw.js", { scope: "/", type: "classic" }).catch((err: unknown) => {
    console.error("[merovak] Cache hors ligne indisponible :", err);
  });
}
