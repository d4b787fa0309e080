// The quote editor's guided tour: a modal card per step over the darkened page, with a ring around the
// step's element. Finishing, skipping or closing it stores the seen flag.
import { X } from "lucide-react";
import { useEffect, useId, useState } from "react";
import { ecrirePref } from "../../bridge";
import { journaliserErreur } from "../../core/erreurs";
import { CLE_GUIDE_VU, ETAPES_GUIDE, type OngletGuide } from "./etapes";
import { anneau, placerCarte, type Boite } from "./placement";

function boiteDe(element: Element): Boite {
  const r = element.getBoundingClientRect();
  return { top: r.top, left: r.left, width: r.width, height: r.height };
}

/** The step's element, looked up once the tab had time to show, then followed on scroll and resize. */
function useCible(cibleId: string, delaiMs: number): Boite | null {
  const [boite, setBoite] = useState<Boite | null>(null);
  useEffect(() => {
    setBoite(null);
    let element: Element | null = null;
    let image = 0;
    const suivre = () => {
      cancelAnimationFrame(image);
      image = requestAnimationFrame(() => element && setBoite(boiteDe(element)));
    };
    // A new layout can push the element out of the window, and the card with it: bring it back.
    const recentrer = () => {
      element?.scrollIntoView({ block: "center" });
      suivre();
    };
    const minuteur = window.setTimeout(() => {
      element = document.getElementById(cibleId);
      if (!element) return;
      element.scrollIntoView({ behavior: "smooth", block: "center" });
      setBoite(boiteDe(element));
      window.addEventListener("scroll", suivre, true);
      window.addEventListener("resize", recentrer);
    }, delaiMs);
    return () => {
      window.clearTimeout(minuteur);
      cancelAnimationFrame(image);
      window.removeEventListener("scroll", suivre, true);
      window.removeEventListener("resize", recentrer);
    };
  }, [cibleId, delaiMs]);
  return boite;
}

function useFenetre() {
  const [taille, setTaille] = useState({ largeur: window.innerWidth, hauteur: window.innerHeight });
  useEffect(() => {
    const maj = () => setTaille({ largeur: window.innerWidth, hauteur: window.innerHeight });
    window.addEventListener("resize", maj);
    return () => window.removeEventListener("resize", maj);
  }, []);
  return taille;
}

const BOUTON =
  "rounded-lg border border-slate-300 bg-white px-3 py-1.5 text-sm font-medium text-slate-700 hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-40";

/** Rendered only while the tour is open; unmounting it resets it to step 1. */
export function GuideDevis(props: { onFermer: () => void; changerOnglet: (onglet: OngletGuide) => void }) {
  const { onFermer, changerOnglet } = props;
  const [index, setIndex] = useState(0);
  const etape = ETAPES_GUIDE[index]!;
  const total = ETAPES_GUIDE.length;
  const idTitre = useId();

  useEffect(() => {
    if (etape.onglet) changerOnglet(etape.onglet);
  }, [etape, changerOnglet]);
  const cible = useCible(etape.cibleId, etape.onglet ? 300 : 100);
  const fenetre = useFenetre();
  const carte = placerCarte(cible, fenetre);
  const ring = cible ? anneau(cible) : null;

  const terminer = () => {
    ecrirePref(CLE_GUIDE_VU, "1").catch((e: unknown) => journaliserErreur(e));
    onFermer();
  };

  return (
    <div role="dialog" aria-modal="true" aria-labelledby={idTitre} className="fixed inset-0 z-50" data-testid="guide-devis">
      {ring ? (
        <div
          aria-hidden="true"
          data-testid="guide-anneau"
          className="pointer-events-none fixed rounded-lg ring-4 ring-blue-500 transition-all"
          style={{ ...ring, boxShadow: "0 0 0 9999px rgba(15, 23, 42, 0.6)" }}
        />
      ) : (
        <div aria-hidden="true" className="fixed inset-0 bg-slate-900/60" />
      )}
      <div
        className="fixed rounded-xl border border-slate-200 bg-white p-4 shadow-2xl"
        data-testid="guide-carte"
        style={
          carte.centre
            ? { width: carte.width, left: "50%", top: "50%", transform: "translate(-50%, -50%)" }
            : { width: carte.width, left: carte.left, top: carte.top }
        }
      >
        <div className="flex items-start justify-between gap-2">
          <div>
            <p className="text-xs font-medium uppercase tracking-wide text-blue-600">
              Guide · Étape {index + 1}/{total}
            </p>
            <h2 id={idTitre} className="mt-0.5 text-base font-semibold text-slate-900">
              {etape.titre}
            </h2>
          </div>
          <button type="button" aria-label="Fermer le guide" onClick={terminer} className="rounded p-1 text-slate-500 hover:bg-slate-100">
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <p className="mt-2 text-sm text-slate-700">{etape.contenu}</p>
        <div className="mt-3 flex justify-center gap-1.5">
          {ETAPES_GUIDE.map((e, i) => (
            <button
              key={e.id}
              type="button"
              aria-label={`Étape ${i + 1}`}
              aria-current={i === index ? "step" : undefined}
              onClick={() => setIndex(i)}
              className={`h-2.5 w-2.5 rounded-full ${i === index ? "bg-blue-600" : "bg-slate-300 hover:bg-slate-400"}`}
            />
          ))}
        </div>
        <div className="mt-3 flex items-center gap-2">
          <button type="button" onClick={terminer} className="mr-auto text-sm text-slate-500 hover:text-slate-800">
            Passer le guide
          </button>
          <button type="button" className={BOUTON} disabled={index === 0} onClick={() => setIndex((i) => i - 1)}>
            Préc.
          </button>
          {index < total - 1 ? (
            <button
              type="button"
              onClick={() => setIndex((i) => i + 1)}
              className="rounded-lg bg-blue-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-blue-700"
            >
              Suiv.
            </button>
          ) : (
            <button type="button" onClick={terminer} className="rounded-lg bg-blue-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-blue-700">
              C'est parti !
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
