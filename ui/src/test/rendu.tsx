import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";

export interface Rendu {
  conteneur: HTMLElement;
  demonter: () => void;
}

const montes: Root[] = [];

/** Mounts `element` into a fresh container and lets effects and lazy pages settle. */
export async function rendre(element: ReactNode): Promise<Rendu> {
  const conteneur = document.createElement("div");
  document.body.append(conteneur);
  const racine = createRoot(conteneur);
  montes.push(racine);
  await act(async () => {
    racine.render(element);
  });
  await act(async () => {});
  return {
    conteneur,
    demonter: () => {
      act(() => racine.unmount());
      conteneur.remove();
    },
  };
}
