// The page bitmap and the thumbnails, rendered by the host. Results for a page or a file the user
// has left are dropped.
import { useEffect, useState } from "react";
import type { Bitmap } from "./CanevasPlan";
import { rendrePage, rendreVignette } from "./depot";

export const ECHELLE_TRAVAIL = 2;
export const LARGEUR_VIGNETTE = 150;

function chargerImage(blob: Blob): Promise<{ url: string; image: HTMLImageElement }> {
  const url = URL.createObjectURL(blob);
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve({ url, image });
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error("Rendu de page impossible."));
    };
    image.src = url;
  });
}

/** The working bitmap of `page` (from 1), or the host's message when it cannot be drawn. */
export function useBitmapPage(id: string, page: number, version: string | null) {
  const [etat, setEtat] = useState<{ cle: string; bitmap: Bitmap | null; erreur: string | null } | null>(null);
  const cle = `${version}:${page}`;
  useEffect(() => {
    if (!version) return;
    let actif = true;
    let url: string | null = null;
    rendrePage(id, page, ECHELLE_TRAVAIL)
      .then(chargerImage)
      .then(
        (r) => {
          url = r.url;
          if (!actif) return URL.revokeObjectURL(r.url);
          setEtat({ cle, bitmap: { image: r.image, largeur: r.image.naturalWidth, hauteur: r.image.naturalHeight }, erreur: null });
        },
        (e: unknown) => actif && setEtat({ cle, bitmap: null, erreur: e instanceof Error ? e.message : "Rendu de page impossible." }),
      );
    return () => {
      actif = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [id, page, version, cle]);
  return etat?.cle === cle ? etat : null;
}

/** One thumbnail URL per page, once they all exist (null until then). */
export function useVignettes(id: string, pages: number, version: string | null) {
  const [vignettes, setVignettes] = useState<{ version: string; urls: (string | null)[] } | null>(null);
  useEffect(() => {
    if (!version || pages < 1) return;
    let actif = true;
    const urls: (string | null)[] = [];
    (async () => {
      for (let n = 1; n <= pages && actif; n++) {
        try {
          urls.push(URL.createObjectURL(await rendreVignette(id, n, LARGEUR_VIGNETTE)));
        } catch {
          urls.push(null);
        }
      }
      if (actif) setVignettes({ version, urls });
    })();
    return () => {
      actif = false;
      for (const u of urls) if (u) URL.revokeObjectURL(u);
    };
  }, [id, pages, version]);
  return vignettes?.version === version ? vignettes.urls : null;
}
