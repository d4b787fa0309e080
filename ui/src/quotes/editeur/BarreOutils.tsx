// The editor's toolbar: back, save status, documents and save.
import { ArrowLeft, Compass, FileDown, FileText, FileUp, Map as IconePlan, Save, ShoppingCart } from "lucide-react";
import { memo, useRef } from "react";
import { Link } from "react-router";
import { BoutonIcone } from "../../ui/BoutonIcone";

export function texteStatut(statutSave: string, dirty: boolean, lectureSeule: boolean): { texte: string; couleur: string } | null {
  if (statutSave) {
    const alerte = statutSave.startsWith("Échec") || statutSave.startsWith("Lecture seule");
    return { texte: statutSave, couleur: alerte ? "text-red-600" : "text-emerald-600" };
  }
  if (dirty) return { texte: "Modifications non enregistrées", couleur: "text-amber-600" };
  if (lectureSeule) return { texte: "Lecture seule (autre onglet)", couleur: "text-slate-500" };
  return null;
}

const BOUTON =
  "inline-flex items-center gap-1.5 rounded-lg border border-slate-300 bg-white px-3 py-1.5 text-sm font-medium text-slate-700 hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-50";

export const BarreOutils = memo(function BarreOutils(props: {
  statutSave: string;
  dirty: boolean;
  lectureSeule: boolean;
  bordereauVide: boolean;
  onBordereau: () => void;
  onPdf: () => void;
  onExporterExcel: () => void;
  onImporterExcel: (fichier: File) => void;
  onEnregistrer: () => void;
  onPlan: () => void;
  onGuide: () => void;
}) {
  const statut = texteStatut(props.statutSave, props.dirty, props.lectureSeule);
  const selecteurExcel = useRef<HTMLInputElement>(null);
  return (
    <div className="flex flex-wrap items-center gap-2">
      <Link to="/devis" className={BOUTON}>
        <ArrowLeft size={16} aria-hidden="true" />
        Retour
      </Link>
      <BoutonIcone icone={IconePlan} className={BOUTON} onClick={props.onPlan}>
        Plan
      </BoutonIcone>
      <span data-testid="statut-sauvegarde" className={`min-w-0 flex-1 text-sm ${statut?.couleur ?? ""}`}>
        {statut?.texte}
      </span>
      <BoutonIcone icone={ShoppingCart} className={BOUTON} disabled={props.bordereauVide} onClick={props.onBordereau}>
        Bordereau achats
      </BoutonIcone>
      <BoutonIcone icone={FileDown} className={BOUTON} onClick={props.onExporterExcel}>
        Exporter Excel
      </BoutonIcone>
      <input
        ref={selecteurExcel}
        type="file"
        accept=".xlsx,.xls"
        className="hidden"
        data-testid="fichier-import-excel"
        onChange={(e) => {
          const fichier = e.target.files?.[0];
          e.target.value = "";
          if (fichier) props.onImporterExcel(fichier);
        }}
      />
      <BoutonIcone icone={FileUp} className={BOUTON} disabled={props.lectureSeule} onClick={() => selecteurExcel.current?.click()}>
        Importer Excel
      </BoutonIcone>
      <BoutonIcone icone={FileText} className={BOUTON} onClick={props.onPdf}>
        Devis PDF
      </BoutonIcone>
      <span id="guide-devis-actions" className="inline-flex items-center gap-2">
        <BoutonIcone icone={Compass} className={BOUTON} onClick={props.onGuide}>
          Guide
        </BoutonIcone>
        <button
          type="button"
          disabled={props.lectureSeule}
          title={props.lectureSeule ? "Devis ouvert dans un autre onglet — prenez le contrôle pour enregistrer" : undefined}
          onClick={props.onEnregistrer}
          className="inline-flex items-center gap-1.5 rounded-lg bg-blue-600 px-3 py-1.5 text-sm font-medium text-white shadow-sm hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-50"
        >
          <Save size={16} aria-hidden="true" />
          Enregistrer
        </button>
      </span>
    </div>
  );
});
