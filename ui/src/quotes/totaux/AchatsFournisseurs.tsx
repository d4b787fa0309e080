// "Achats par fournisseur": horizontal bars of the six largest suppliers.

const LARGEUR = 260;

/** The host's sums per supplier, largest first, six at most; `textes`: their texts, in order. */
export function AchatsFournisseurs({ achats, textes }: { achats: readonly { fournisseur: string; montant: number }[]; textes: readonly string[] }) {
  if (achats.length === 0) return <p className="text-sm text-slate-500">Pas encore de matériaux à acheter sur ce devis.</p>;
  const max = achats[0]!.montant || 1;
  const graduations = [0, max / 2, max].map((v) => Math.round(v));
  return (
    <div className="text-sm" data-testid="achats-fournisseurs">
      <ul className="space-y-1.5">
        {achats.map((a, i) => (
          <li key={a.fournisseur} className="grid grid-cols-[9rem_1fr] items-center gap-2" data-fournisseur={a.fournisseur}>
            <span className="truncate text-slate-700" title={a.fournisseur}>
              {a.fournisseur}
            </span>
            <span className="relative h-5" style={{ width: LARGEUR }}>
              <span className="absolute inset-y-0 left-0 rounded-r bg-amber-500" style={{ width: Math.max(2, (a.montant / max) * LARGEUR) }} title={a.fournisseur}>
                <span className="sr-only">{textes[i]}</span>
              </span>
            </span>
          </li>
        ))}
      </ul>
      <div className="ml-[9.5rem] mt-1 flex justify-between text-xs text-slate-400" style={{ width: LARGEUR }} aria-hidden="true">
        {graduations.map((g, i) => (
          <span key={i}>{g}€</span>
        ))}
      </div>
    </div>
  );
}
