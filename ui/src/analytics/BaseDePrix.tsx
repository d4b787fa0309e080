// The price-base card, shown while there is no material or no work package.
import { Link } from "react-router";
import { CLASSE_BOUTON_PRINCIPAL } from "../ui/styles";
import type { TableauDeBord } from "./analyses";

function Tuile({ libelle, lien, nombre }: { libelle: string; lien: string; nombre: number }) {
  return (
    <Link to={lien} className="rounded-lg border border-slate-200 bg-white px-3 py-2 hover:bg-slate-50">
      <span className="block text-sm font-medium text-slate-900">{libelle}</span>
      {nombre === 0 ? (
        <span className="text-xs font-semibold text-amber-600">À compléter</span>
      ) : (
        <span className="text-xs text-slate-500">
          {nombre} élément{nombre > 1 ? "s" : ""}
        </span>
      )}
    </Link>
  );
}

export function CarteBaseDePrix({ t }: { t: TableauDeBord }) {
  if (t.nb_materiaux > 0 && t.nb_ouvrages > 0) return null;
  return (
    <section data-testid="carte-base-prix" className="rounded-xl border border-slate-200 bg-white p-5 shadow-sm">
      <h2 className="text-base font-semibold text-slate-900">Votre base de prix</h2>
      <p className="mt-1 text-sm text-slate-600">
        Vos prix d’achat et vos recettes de prestations. Vos devis s’appuient dessus — construisez-la à votre rythme.
      </p>
      <div className="mt-4">
        {t.nb_materiaux === 0 ? (
          <Link to="/materiaux" className={CLASSE_BOUTON_PRINCIPAL}>
            Ajouter vos prix matériaux
          </Link>
        ) : (
          <Link to="/ouvrages" className={CLASSE_BOUTON_PRINCIPAL}>
            Créer vos ouvrages
          </Link>
        )}
      </div>
      <div className="mt-4 grid grid-cols-2 gap-2 md:grid-cols-4">
        <Tuile libelle="Matériaux" lien="/materiaux" nombre={t.nb_materiaux} />
        <Tuile libelle="Ouvrages" lien="/ouvrages" nombre={t.nb_ouvrages} />
        <Tuile libelle="Engins" lien="/engins" nombre={t.nb_engins} />
        <Tuile libelle="Matériels" lien="/materiels" nombre={t.nb_materiels} />
      </div>
    </section>
  );
}
