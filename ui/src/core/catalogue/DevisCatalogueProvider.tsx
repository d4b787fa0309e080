// The shared catalogue snapshot every business page reads: settings, work packages, machines,
// tools and clients on live queries; materials reloaded after a quiet period, since imports write
// hundreds of them in a few commits.
import { createContext, useContext, useMemo, type ReactNode } from "react";
import { invoke } from "../../bridge";
import type { Client, Engin, Materiau, MaterielReutilisable, Ouvrage, Parametres } from "../records";
import { useTable } from "../useTable";

export const ATTENTE_MATERIAUX_MS = 700;

export interface CatalogueDevis {
  materiaux: Materiau[];
  ouvrages: Ouvrage[];
  engins: Engin[];
  materielsReutilisables: MaterielReutilisable[];
  clients: Client[];
  params: Parametres | undefined;
  matIdx: ReadonlyMap<string, Materiau>;
  engIdx: ReadonlyMap<string, Engin>;
  mrIdx: ReadonlyMap<string, MaterielReutilisable>;
  chargement: boolean;
}

const Contexte = createContext<CatalogueDevis | null>(null);

const collation = new Intl.Collator("fr");
const AUCUN: never[] = [];

const lister =
  <T,>(table: string) =>
  () =>
    invoke<T[]>(`repo/${table}/list`);
const lireParametres = () => invoke<Parametres>("repo/parametres/get");
const listerOuvrages = lister<Ouvrage>("ouvrages");
const listerEngins = lister<Engin>("engins");
const listerMateriels = lister<MaterielReutilisable>("materiels_reutilisables");
const listerClients = lister<Client>("clients");
const listerMateriaux = lister<Materiau>("materiaux");

function indexer<T extends { id: string }>(liste: readonly T[]): ReadonlyMap<string, T> {
  return new Map(liste.map((e) => [e.id, e]));
}

export function DevisCatalogueProvider({ children }: { children: ReactNode }) {
  const params = useTable("parametres", lireParametres).donnees;
  const ouvrages = useTable("ouvrages", listerOuvrages).donnees ?? AUCUN;
  const engins = useTable("engins", listerEngins).donnees ?? AUCUN;
  const materielsReutilisables = useTable("materiels_reutilisables", listerMateriels).donnees ?? AUCUN;
  const clients = useTable("clients", listerClients).donnees ?? AUCUN;
  const materiauxLus = useTable("materiaux", listerMateriaux, { attenteMs: ATTENTE_MATERIAUX_MS }).donnees;

  const materiaux = useMemo(
    () => (materiauxLus ? [...materiauxLus].sort((a, b) => collation.compare(a.nom ?? "", b.nom ?? "")) : AUCUN),
    [materiauxLus],
  );
  const matIdx = useMemo(() => indexer(materiaux), [materiaux]);
  const engIdx = useMemo(() => indexer(engins), [engins]);
  const mrIdx = useMemo(() => indexer(materielsReutilisables), [materielsReutilisables]);

  const valeur = useMemo<CatalogueDevis>(
    () => ({
      materiaux,
      ouvrages,
      engins,
      materielsReutilisables,
      clients,
      params,
      matIdx,
      engIdx,
      mrIdx,
      chargement: params === undefined,
    }),
    [materiaux, ouvrages, engins, materielsReutilisables, clients, params, matIdx, engIdx, mrIdx],
  );
  return <Contexte.Provider value={valeur}>{children}</Contexte.Provider>;
}

export function useDevisCatalogue(): CatalogueDevis {
  const valeur = useContext(Contexte);
  if (!valeur) throw new Error("useDevisCatalogue doit être utilisé dans un DevisCatalogueProvider.");
  return valeur;
}
