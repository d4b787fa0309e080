import { FileText, Hammer, Receipt, LayoutDashboard, Package, Settings, TrendingUp, Truck, Users, Wrench } from "lucide-react";
import type { LucideIcon } from "lucide-react";

export interface EntreeNavigation {
  to: string;
  label: string;
  icon: LucideIcon;
  mobile: boolean;
}

export const ENTREES_NAVIGATION: readonly EntreeNavigation[] = [
  { to: "/", label: "Tableau de bord", icon: LayoutDashboard, mobile: true },
  { to: "/devis", label: "Devis", icon: FileText, mobile: true },
  { to: "/factures", label: "Factures", icon: Receipt, mobile: false },
  { to: "/tendances", label: "Tendances", icon: TrendingUp, mobile: false },
  { to: "/ouvrages", label: "Ouvrages", icon: Wrench, mobile: true },
  { to: "/materiaux", label: "Matériaux", icon: Package, mobile: true },
  { to: "/engins", label: "Engins", icon: Truck, mobile: false },
  { to: "/materiels", label: "Matériels", icon: Hammer, mobile: false },
  { to: "/clients", label: "Clients", icon: Users, mobile: false },
  { to: "/parametres", label: "Paramètres", icon: Settings, mobile: true },
];
