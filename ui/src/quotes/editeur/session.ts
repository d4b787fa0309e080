// The page side of an editing session: the host holds the quote being edited; this client keeps the
// copy the page draws, sends the user's operations in order (one request at a time, the operations
// made meanwhile batched into the next) and applies the host's numbered patches.
//
// Typed text shows at once: a field or recipe edit is applied to the local copy when it is sent, and until the
// host has acknowledged it (`accuse` ≥ its sequence number) a patch never replaces that field, so no
// answer computed before a keystroke can undo it. A patch that does not follow the local version
// (`depuis`) means one was missed: the client asks for a fresh copy.
import { idClient, invoke, subscribe } from "../../bridge";
import type { BesoinMateriau, Composant, Devis, LigneDevis, TotauxDevis } from "../../core/records";
import type { SousTotaux } from "../lignes/commandes";
import { type Demande, poserTextesEnvoyes } from "../../core/formats";

export type Poste = "cout_matieres_ht" | "cout_main_oeuvre_ht" | "cout_materiel_ht" | "cout_sous_traitance_ht";

/** The host's display texts of a row's figures (French formats), sent with them. */
export type TextesLigne = Record<Poste | keyof Omit<SousTotaux, "mainOeuvreTotal"> | "coutUnitaire" | "coutUnitaireEuros" | "heures" | "quantite", string> & {
  prixVente?: string;
  prixVenteEuros?: string;
  k?: string;
};

export interface FiguresLigne {
  postes: Record<Poste, number>;
  heures: number;
  sommes: SousTotaux;
  textes: TextesLigne;
  catalogue?: string;
}

export interface EntreeLigne {
  ligne: LigneDevis;
  figures: FiguresLigne;
}

export interface Rangee {
  id: string;
  profondeur: number;
  parentId: string | null;
  nbEnfants: number;
  indentation: number;
  couleur: string | null;
  icone: string | null;
  phase: boolean;
  aSousParties: boolean;
  peutMonter: boolean;
  peutDescendre: boolean;
}

export interface Segment {
  nom: string;
  valeur: number;
  couleur: string;
}

export interface Derives {
  totaux: TotauxDevis;
  coefficient: number | null;
  montantRemise: number;
  anneau: Segment[];
  niveauMarge: "faible" | "moyenne" | "bonne";
  achats: { fournisseur: string; montant: number }[];
  nbPrestations: number;
  nbBesoins: number;
  tauxTva: number;
  tauxHoraire: number;
  pourcentages: Record<string, number>;
  /** The host's display texts of these figures (French formats). */
  textes: TextesDerives;
}

/** The money totals by name, `montantRemise`, hours and margin rate with one decimal, the coefficient
 * with two when there is one, and the texts of the ring's and purchases' amounts in their order. */
export type TextesDerives = Record<Exclude<keyof TotauxDevis, "heures_main_oeuvre" | "marge_pct">, string> & {
  montantRemise: string;
  heures_main_oeuvre: string;
  marge_pct: string;
  coefficient?: string;
  anneau: string[];
  achats: string[];
};

/** The texts the host sent for totals that components outside the editor's own ask by value. */
function retenirTextesTotaux(d: Partial<Derives>): void {
  const t = d.totaux;
  if (!t || !d.textes) return;
  const entrees: [Demande, string][] = [[{ format: "nombre", valeur: t.heures_main_oeuvre, decimales: 1 }, d.textes.heures_main_oeuvre]];
  for (const cle of Object.keys(t) as (keyof TotauxDevis)[])
    if (cle !== "heures_main_oeuvre" && cle !== "marge_pct") entrees.push([{ format: "montant", valeur: t[cle] }, d.textes[cle]]);
  poserTextesEnvoyes(entrees);
}

/** The quote record without its lines (the host leaves `lignes` out). */
export type Entete = Devis;

export interface Patch {
  id: string;
  version: number;
  depuis: number;
  modifie: boolean;
  accuse?: number;
  entete?: Entete;
  lignes?: EntreeLigne[];
  supprimees?: string[];
  rangees?: Rangee[];
  derives?: Derives;
  /** The bill of materials changed: a page showing it asks for it (`sessions/besoins`). */
  besoinsVersion?: number;
  nouvelles?: string[];
  message?: string;
}

/** The host ended this session (the data were restored or reset): its calls now answer `fin`. */
interface Fin {
  id: string;
  fin: string;
}

interface Copie {
  id: string;
  version: number;
  modifie: boolean;
  entete: Entete;
  lignes: EntreeLigne[];
  rangees: Rangee[];
  derives: Derives;
  besoinsVersion: number;
}

export interface EtatSession {
  version: number;
  /** The host's copy differs from the stored quote, or edits are on their way. */
  modifie: boolean;
  entete: Entete;
  /** Lines in list order, and by id. */
  ordre: readonly string[];
  lignes: ReadonlyMap<string, EntreeLigne>;
  rangees: readonly Rangee[];
  derives: Derives;
  besoinsVersion: number;
  /** Grows with every change of the copy, local or from the host. */
  revision: number;
  /** Grows with every operation this page sends: the user's own changes (the save timer restarts on them). */
  editions: number;
}

/** What the page around the line table shows: it does not change while the user types in a line. */
export type VuePage = Pick<EtatSession, "modifie" | "entete" | "ordre" | "rangees" | "derives" | "besoinsVersion">;
const CHAMPS_PAGE = ["modifie", "entete", "ordre", "rangees", "derives", "besoinsVersion"] as const;

/** Where a row reads its own line, and hears that the copy changed. */
export type SourceLignes = Pick<ClientSession, "ecouter" | "entree" | "lire">;

export type Operation = { op: string } & Record<string, unknown>;

/** The performance mark set when a patch has been applied and drawn. */
export const MARQUE_PATCH = "merovak:patch";

interface Envoi {
  operation: Operation;
  seq: number;
  resoudre: (p: Patch) => void;
  rejeter: (e: unknown) => void;
}

/** A field the user typed, kept over patches until the host has it. */
interface Saisie {
  seq: number;
  valeur: unknown;
}

/** A value the host refused: the field shows it with the host's message until it is typed again. */
export interface Refus {
  valeur: unknown;
  message: string;
}

/** The fields an operation sets, under the key of their line ("" for the quote itself). */
export function champsOperation(op: Operation): { cle: string; champ: string; valeur: unknown }[] {
  switch (op.op) {
    case "champDevis":
      return [{ cle: ENTETE, champ: op.champ as string, valeur: op.valeur }];
    case "pourcentageMarge":
      return [{ cle: ENTETE, champ: `pricing.${op.champ as string}`, valeur: op.valeur }];
    case "champsLigne":
      return Object.entries(op.champs as Record<string, unknown>).map(([champ, valeur]) => ({ cle: op.id as string, champ, valeur }));
    case "saisieMontant":
      return [{ cle: op.id as string, champ: op.poste as string, valeur: op.valeur }];
    case "saisieHeures":
      return [{ cle: op.id as string, champ: "heures_unitaires", valeur: op.heures }];
    default:
      return [];
  }
}

export const ENTETE = "";

export class ClientSession {
  private etat: EtatSession | null = null;
  private vue: VuePage | null = null;
  private readonly ecouteurs = new Set<() => void>();
  private file: Envoi[] = [];
  private enVol = false;
  private seq = 0;
  private saisies = new Map<string, Map<string, Saisie>>();
  private refus = new Map<string, Refus>();
  private chaine: Promise<unknown> = Promise.resolve();
  private desabonner: (() => void) | null = null;
  private ferme = false;

  constructor(
    readonly id: string,
    private readonly surErreur: (e: unknown) => void = () => {},
    readonly page: string = idClient,
  ) {}

  /** Opens (or joins) the host's session; raises the host's error for a missing quote. */
  async ouvrir(): Promise<void> {
    this.desabonner = subscribe("session", (d) => this.recevoir(d as Patch | Fin));
    this.prendre(await invoke<Copie>("sessions/ouvrir", { id: this.id, page: this.page }));
  }

  lire = (): EtatSession | null => this.etat;

  /** The same object until a field the page shows changes. */
  lirePage = (): VuePage | null => this.vue;

  entree = (id: string): EntreeLigne | undefined => this.etat?.lignes.get(id);

  /** The host's refusal of what was last sent for this field (`cle`: a line's id, or "" for the quote). */
  refusDe = (cle: string, champ: string): Refus | undefined => this.refus.get(`${cle}\u0000${champ}`);

  /** The message of a refusal still shown on a field, if any: the host does not hold what it shows. */
  refusEnCours(): string | null {
    for (const r of this.refus.values()) return r.message;
    return null;
  }

  ecouter = (f: () => void): (() => void) => {
    this.ecouteurs.add(f);
    return () => this.ecouteurs.delete(f);
  };

  /** Sends an operation after those already sent; resolves with the patch that applied it. */
  envoyer(operation: Operation): Promise<Patch> {
    const seq = ++this.seq;
    this.appliquerLocalement(operation, seq);
    return new Promise<Patch>((resoudre, rejeter) => {
      this.file.push({ operation, seq, resoudre, rejeter });
      queueMicrotask(() => void this.vider());
    });
  }

  /** A patch a host command answered (it also comes on the event stream; the later one is ignored). */
  prendrePatch(p: Patch): void {
    this.appliquer({ ...p, accuse: undefined });
  }

  /** Asks the host to store its copy, after every operation sent before. */
  enregistrer(): Promise<{ statut: string }> {
    return this.enSuite(async () => {
      await this.attendreFile();
      const r = await invoke<{ patch: Patch; statut: string }>("sessions/enregistrer", { id: this.id, page: this.page });
      this.appliquer(r.patch);
      return { statut: r.statut };
    });
  }

  /** Resolves once the host has every operation sent so far (what a command naming the quote then reads). */
  apresEnvois(): Promise<void> {
    return this.attendreFile();
  }

  /** Leaves the session once the operations under way are sent. */
  fermer(): void {
    if (this.ferme) return;
    this.ferme = true;
    this.desabonner?.();
    // A save asked while the page is left (its last changes) goes first.
    setTimeout(() => {
      void this.enSuite(async () => {
        await this.attendreFile();
        await invoke("sessions/fermer", { id: this.id, page: this.page });
      }).catch(() => {});
    }, 0);
  }

  /** The quote as the host holds it, lines included (documents, corpus). */
  devis(): Devis | null {
    const e = this.etat;
    if (!e) return null;
    return { ...e.entete, lignes: e.ordre.map((id) => e.lignes.get(id)!.ligne) };
  }

  // ------------------------------------------------------------------ internals

  private enSuite<T>(tache: () => Promise<T>): Promise<T> {
    const suite = this.chaine.then(tache, tache);
    this.chaine = suite.catch(() => {});
    return suite;
  }

  private attentes: (() => void)[] = [];

  /** Resolves once every operation sent so far has its answer (no timer: a paused clock cannot stall it). */
  private attendreFile(): Promise<void> {
    if (!this.file.length && !this.enVol) return Promise.resolve();
    return new Promise((ok) => this.attentes.push(ok));
  }

  private async vider(): Promise<void> {
    if (this.enVol || this.file.length === 0) return;
    this.enVol = true;
    const lot = this.file;
    this.file = [];
    try {
      const patch = await invoke<Patch>("sessions/appliquer", {
        id: this.id,
        page: this.page,
        accuse: lot.at(-1)!.seq,
        operations: lot.map((e) => e.operation),
      });
      this.appliquer(patch);
      for (const e of lot) e.resoudre(patch);
    } catch (erreur) {
      // The fields the refused batch set show the refusal where they were typed.
      const message = erreur instanceof Error ? erreur.message : String(erreur);
      for (const e of lot) for (const c of champsOperation(e.operation)) this.refus.set(`${c.cle}\u0000${c.champ}`, { valeur: c.valeur, message });
      for (const e of lot) e.rejeter(erreur);
      // The host kept what it applied before the fault: start again from its copy.
      this.saisies.clear();
      this.surErreur(erreur);
      await this.recharger();
    } finally {
      this.enVol = false;
    }
    if (this.file.length) return this.vider();
    for (const ok of this.attentes.splice(0)) ok();
  }

  private recevoir(p: Patch | Fin): void {
    if ("fin" in p) {
      if (p.id === this.id) this.surErreur(new Error(p.fin));
      return;
    }
    if (!this.etat || p.id !== this.id || p.version <= this.etat.version) return;
    if (p.depuis !== this.etat.version) void this.recharger();
    // Another page's acknowledgement says nothing of this page's typing.
    else this.appliquer({ ...p, accuse: undefined });
  }

  private async recharger(): Promise<void> {
    try {
      this.prendre(await invoke<Copie>("sessions/copie", { id: this.id }));
    } catch (e) {
      this.surErreur(e);
    }
  }

  private prendre(c: Copie): void {
    retenirTextesTotaux(c.derives);
    const lignes = new Map<string, EntreeLigne>();
    for (const e of c.lignes) lignes.set(e.ligne.id, this.recouvrir(e));
    this.etat = {
      version: c.version,
      modifie: c.modifie || this.file.length > 0,
      entete: this.recouvrirEntete(c.entete),
      ordre: c.lignes.map((e) => e.ligne.id),
      lignes,
      rangees: c.rangees,
      derives: c.derives,
      besoinsVersion: c.besoinsVersion,
      revision: (this.etat?.revision ?? 0) + 1,
      editions: this.etat?.editions ?? 0,
    };
    this.signaler();
  }

  private appliquer(p: Patch): void {
    const e = this.etat;
    if (!e || p.version <= e.version) return;
    if (p.depuis !== e.version) {
      void this.recharger();
      return;
    }
    if (p.accuse != null) this.oublierJusqua(p.accuse);
    if (p.derives) retenirTextesTotaux(p.derives);
    let lignes = e.lignes;
    let ordre = e.ordre;
    if (p.lignes?.length || p.supprimees?.length) {
      const suivantes = new Map(lignes);
      for (const id of p.supprimees ?? []) suivantes.delete(id);
      let nouvelles = false;
      let changees = (p.supprimees?.length ?? 0) > 0;
      for (const entree of p.lignes ?? []) {
        const avant = suivantes.get(entree.ligne.id);
        if (!avant) nouvelles = true;
        // An answer that leaves a line as the page already shows it keeps the same object: its row is not drawn again.
        const apres = avant ? garder(avant, this.recouvrir(entree)) : this.recouvrir(entree);
        if (apres !== avant) changees = true;
        suivantes.set(entree.ligne.id, apres);
      }
      if (nouvelles || p.supprimees?.length) {
        const supprimees = new Set(p.supprimees ?? []);
        const connues = ordre.filter((id) => !supprimees.has(id));
        const vues = new Set(connues);
        ordre = [...connues, ...(p.lignes ?? []).map((x) => x.ligne.id).filter((id) => !vues.has(id))];
      }
      if (changees) lignes = suivantes;
    }
    const suivant: EtatSession = {
      version: p.version,
      modifie: p.modifie || this.file.length > 0 || this.enVolSaisies(),
      entete: p.entete ? garder(e.entete, this.recouvrirEntete(p.entete)) : e.entete,
      ordre,
      lignes,
      rangees: p.rangees ?? e.rangees,
      derives: p.derives ? partager(e.derives, p.derives) : e.derives,
      besoinsVersion: p.besoinsVersion ?? e.besoinsVersion,
      revision: e.revision + 1,
      editions: e.editions,
    };
    this.etat = suivant;
    // Only the version moved (the answer to a keystroke already shown): nothing to draw again.
    if (suivant.lignes !== e.lignes || CHAMPS_PAGE.some((c) => suivant[c] !== e[c])) this.signaler();
    // After the render the listeners scheduled: where a benchmark sees an edit's answer shown (an
    // observer hears the mark; the timeline does not keep it).
    queueMicrotask(() => {
      performance.mark(MARQUE_PATCH, { detail: { accuse: p.accuse ?? null } });
      performance.clearMarks(MARQUE_PATCH);
    });
  }

  private enVolSaisies(): boolean {
    return this.saisies.size > 0;
  }

  /** Typed fields of a line or of the header, shown before the host answers. */
  private appliquerLocalement(op: Operation, seq: number): void {
    // A field typed again is no longer refused (until the host answers otherwise).
    for (const c of champsOperation(op)) this.refus.delete(`${c.cle}\u0000${c.champ}`);
    const e = this.etat;
    if (!e) return;
    if (op.op === "champsLigne" || op.op === "recetteLigne") {
      const id = op.id as string;
      const entree = e.lignes.get(id);
      if (!entree) return;
      const champs = op.op === "champsLigne" ? (op.champs as Record<string, unknown>) : champsRecette(entree.ligne, op.composants as Composant[]);
      this.noter(id, champs, seq);
      const lignes = new Map(e.lignes);
      lignes.set(id, { ...entree, ligne: fusionner(entree.ligne, champs) });
      this.etat = { ...e, lignes, modifie: true, revision: e.revision + 1, editions: e.editions + 1 };
    } else if (op.op === "champDevis") {
      const champs = { [op.champ as string]: op.valeur ?? null };
      this.noter(ENTETE, champs, seq);
      this.etat = { ...e, entete: fusionner(e.entete, champs), modifie: true, revision: e.revision + 1, editions: e.editions + 1 };
    } else {
      this.etat = { ...e, modifie: true, revision: e.revision + 1, editions: e.editions + 1 };
    }
    this.signaler();
  }

  private noter(cle: string, champs: Record<string, unknown>, seq: number): void {
    let m = this.saisies.get(cle);
    if (!m) this.saisies.set(cle, (m = new Map()));
    for (const [champ, valeur] of Object.entries(champs)) m.set(champ, { seq, valeur });
  }

  private oublierJusqua(accuse: number): void {
    for (const [cle, m] of this.saisies) {
      for (const [champ, s] of m) if (s.seq <= accuse) m.delete(champ);
      if (m.size === 0) this.saisies.delete(cle);
    }
  }

  private recouvrir(entree: EntreeLigne): EntreeLigne {
    const m = this.saisies.get(entree.ligne.id);
    if (!m) return entree;
    return { ...entree, ligne: fusionner(entree.ligne, Object.fromEntries([...m].map(([c, s]) => [c, s.valeur]))) };
  }

  private recouvrirEntete(entete: Entete): Entete {
    const m = this.saisies.get(ENTETE);
    if (!m) return entete;
    return fusionner(entete, Object.fromEntries([...m].map(([c, s]) => [c, s.valeur])));
  }

  private signaler(): void {
    const e = this.etat;
    const v = this.vue;
    if (!e) this.vue = null;
    else if (!v || CHAMPS_PAGE.some((c) => v[c] !== e[c])) {
      this.vue = { modifie: e.modifie, entete: e.entete, ordre: e.ordre, rangees: e.rangees, derives: e.derives, besoinsVersion: e.besoinsVersion };
    }
    for (const f of [...this.ecouteurs]) f();
  }
}

/** The field a recipe edit shows in at once: the frozen copy's components, else the line's own recipe. */
/** The open session's bill of materials, which patches only announce (`besoinsVersion`). */
export const lireBesoins = (id: string) => invoke<{ version: number; besoins: BesoinMateriau[] }>("sessions/besoins", { id });

export function champsRecette(l: LigneDevis, composants: Composant[]): Record<string, unknown> {
  if (l.ouvrage_snapshot) return { ouvrage_snapshot: { ...l.ouvrage_snapshot, composants } };
  return { manuel_recette: composants.length ? composants : null };
}

/** The lines a patch created (a lot made for them included) and their parents: what the table unfolds. */
export function nouvellesEtParents(p: Patch): string[] {
  const nouvelles = p.nouvelles ?? [];
  const parents = nouvelles.map((id) => p.lignes?.find((e) => e.ligne.id === id)?.ligne.ligne_parent_id);
  return [...nouvelles, ...parents].filter((id): id is string => !!id);
}

/** Same JSON value: records and figures as the host sends them (no cycles, no functions). */
export function egaux(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const ca = Object.keys(a);
  if (ca.length !== Object.keys(b).length) return false;
  return ca.every((c) => Object.hasOwn(b, c) && egaux((a as Record<string, unknown>)[c], (b as Record<string, unknown>)[c]));
}

const garder = <T>(avant: T, apres: T): T => (egaux(avant, apres) ? avant : apres);

/** The new figures, keeping each part (and the whole) that did not change, so that what shows it is not drawn again. */
function partager(avant: Derives, apres: Derives): Derives {
  let change = false;
  const r = { ...apres } as Record<string, unknown>;
  for (const [c, v] of Object.entries(apres)) {
    const ancien = (avant as unknown as Record<string, unknown>)[c];
    if (egaux(ancien, v)) r[c] = ancien;
    else change = true;
  }
  return change || Object.keys(avant).length !== Object.keys(apres).length ? (r as unknown as Derives) : avant;
}

/** The record with the given fields set; null or undefined clears a field. */
function fusionner<T extends object>(objet: T, champs: Record<string, unknown>): T {
  const copie: Record<string, unknown> = { ...(objet as Record<string, unknown>) };
  for (const [c, v] of Object.entries(champs)) {
    if (v === null || v === undefined) delete copie[c];
    else copie[c] = v;
  }
  return copie as T;
}
