// Legal notice, privacy, AI assistant and disclaimer; the identity box follows the company settings.
import { useEffect, type ReactNode } from "react";
import { Link, useLocation } from "react-router";
import { estHote } from "../bridge";
import type { Parametres } from "../core/records";
import { useTable } from "../core/useTable";
import { VERSION_APPLICATION } from "../core/version";
import { CLASSE_BOUTON_SECONDAIRE } from "../ui/styles";
import { lireParametres } from "./commandes";

export type SectionLegale = "mentions" | "confidentialite";

/** The identity lines of the settings record, each kept only when present and not blank. */
export function lignesIdentite(p: Parametres | undefined): string[] {
  if (!p) return [];
  const texte = (champ: string): string | null => {
    const v = p[champ];
    return typeof v === "string" && v.trim() !== "" ? v : null;
  };
  const avec = (prefixe: string, champ: string) => {
    const v = texte(champ);
    return v === null ? null : `${prefixe}${v}`;
  };
  return [
    texte("nom_entreprise"),
    texte("forme_juridique"),
    avec("SIRET ", "siret"),
    avec("RCS ", "numero_rcs"),
    avec("APE ", "code_ape"),
    texte("adresse"),
    avec("Assurance décennale : ", "assurance_decennale"),
  ].filter((l): l is string => l !== null);
}

function Section({ id, titre, children }: { id: string; titre: string; children: ReactNode }) {
  return (
    <section id={id} className="scroll-mt-6 rounded-xl border border-slate-200 bg-white p-5 text-sm leading-relaxed text-slate-700 shadow-sm">
      <h2 className="mb-3 text-lg font-semibold text-slate-900">{titre}</h2>
      <div className="space-y-3">{children}</div>
    </section>
  );
}

export default function LegalPage({ section }: { section?: SectionLegale }) {
  const { donnees: parametres } = useTable("parametres", lireParametres);
  const { hash } = useLocation();
  const cible = section ?? (hash ? decodeURIComponent(hash.slice(1)) : undefined);
  const identite = lignesIdentite(parametres);
  const hote = estHote();

  useEffect(() => {
    if (cible) document.getElementById(cible)?.scrollIntoView({ behavior: "smooth", block: "start" });
  }, [cible]);

  return (
    <div className="mx-auto max-w-3xl space-y-6">
      <header className="flex items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold text-slate-900">Informations légales</h1>
          <p className="mt-1 text-sm text-slate-500">Merovak · version {VERSION_APPLICATION}</p>
        </div>
        <Link to="/" className={CLASSE_BOUTON_SECONDAIRE}>
          Retour
        </Link>
      </header>

      <Section id="mentions" titre="Mentions légales">
        {identite.length > 0 && (
          <div className="rounded-lg bg-slate-50 p-3" data-testid="identite-editeur">
            <p className="mb-1 font-semibold text-slate-800">Éditeur / entreprise utilisatrice</p>
            {identite.map((l, i) => (
              <p key={i} className="whitespace-pre-line">
                {l}
              </p>
            ))}
          </div>
        )}
        {hote ? (
          <p>
            Merovak est une application de bureau de chiffrage destinée aux professionnels du BTP. Elle fonctionne sur cet
            ordinateur : ni hébergement ni compte en ligne, vos données restent dans son dossier local.
          </p>
        ) : (
          <p>
            Cette application web (« Merovak ») est un outil de chiffrage destiné aux professionnels du BTP. L’éditeur de l’outil est
            l’exploitant de l’instance que vous utilisez (hébergement et configuration de l’assistant IA éventuel).
          </p>
        )}
        <p>
          Les informations d’identité de <strong>votre entreprise</strong> (SIRET, RCS, assurance décennale, etc.) se renseignent
          dans{" "}
          <Link to="/parametres" className="text-blue-700 hover:underline">
            Paramètres
          </Link>{" "}
          et apparaissent sur les devis PDF que vous générez.
        </p>
        {!hote && (
          <p>
            Hébergement typique : hébergeur web mutualisé (ex. OVHcloud), selon le déploiement choisi par l’éditeur de l’instance.
          </p>
        )}
      </Section>

      <Section id="confidentialite" titre="Confidentialité">
        <ul className="list-disc space-y-2 pl-5">
          <li>
            <strong>Données métier</strong> : vos clients, devis, catalogues et prix sont enregistrés{" "}
            <strong>{hote ? "uniquement sur cet ordinateur" : "uniquement dans votre navigateur"}</strong> et ne sont synchronisés
            avec aucun service cloud externe par défaut.
          </li>
          <li>
            <strong>Sauvegarde</strong> : vous pouvez exporter / restaurer un fichier depuis Paramètres. Sans sauvegarde,{" "}
            {hote ? "la perte ou l’effacement de cet ordinateur" : "un effacement du navigateur"} entraîne une perte de données.
          </li>
          <li>
            <strong>Contribution benchmark</strong> : désactivée par défaut. Si vous l’activez, seuls des agrégats anonymisés de
            devis finalisés sont transmis (jamais le nom de chantier, clients, SIRET, etc.).
          </li>
          <li>
            <strong>Diagnostic technique des erreurs</strong> : aucun rapport d’erreur n’est envoyé à un service extérieur. En cas
            d’incident, le détail technique reste dans le journal local de l’application (console), et{" "}
            <strong>jamais le contenu de vos devis, clients ou prix</strong> ne quitte votre poste pour ce motif.
          </li>
          <li>
            <strong>Cookies</strong> : pas de traceurs publicitaires sur l’application métier.
          </li>
        </ul>
      </Section>

      <Section id="ia" titre="Assistant IA">
        <p>
          {hote
            ? "L’assistant utilise un modèle d’IA installé sur cet ordinateur : les descriptions de chantier que vous lui envoyez ne quittent pas votre poste."
            : "Lorsque l’assistant est disponible sur l’instance, les descriptions de chantier que vous envoyez transitent par un proxy serveur vers un fournisseur de modèles (ex. Mistral). Ne saisissez pas de données personnelles inutiles dans les prompts."}{" "}
          L’IA est une aide au chiffrage : le professionnel reste responsable des montants proposés au client.
        </p>
      </Section>

      <Section id="responsabilite" titre="Responsabilité">
        <p>
          Les devis générés constituent une aide à l’établissement d’offres. Ils ne remplacent pas le contrôle métier, les règles
          de l’art ni les obligations légales de l’entreprise (assurances, mentions obligatoires sur documents commerciaux, etc.).
          Vérifiez toujours le PDF avant envoi au client.
        </p>
      </Section>
    </div>
  );
}
