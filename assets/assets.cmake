# resources are added by the asset generator
